#pragma once

#include <string>
#include <string_view>

// Code-point properties and text operations with the same results on every target: they use
// built-in tables (Unicode 15.0), never the C library or a locale.
namespace tarnview::base::unicode {

// The simple lowercase mapping; runes without one are returned unchanged.
char32_t toLower(char32_t rune);
// Every rune lowercased; invalid UTF-8 bytes become U+FFFD.
std::string toLower(std::string_view text);

// The smallest code point equal to rune under simple case folding, so that two runes are
// equal without regard to case exactly when their foldCase values are equal ('K', 'k' and
// the Kelvin sign U+212A all give 'K').
char32_t foldCase(char32_t rune);
// Whether the texts are equal rune by rune under simple case folding. Invalid UTF-8 bytes
// compare as U+FFFD.
bool equalFold(std::string_view a, std::string_view b);

// White space: \t \n \v \f \r, space, U+0085, U+00A0 and the other White_Space runes.
bool isSpace(char32_t rune);
// The text without leading and trailing white space.
std::string_view trimSpace(std::string_view text);

// Letters, marks, numbers, punctuation, symbols and the ASCII space; not other spaces,
// controls, format characters or unassigned code points.
bool isPrint(char32_t rune);

// Whether a rune shown as it is can make a person misread the text around it: the C0 and C1
// controls and DEL (a terminal acts on them: NEL and CSI as well as ESC), the line and paragraph
// separators, and the marks, embeddings, overrides and isolates that reorder text, so that a
// file named "txt.exe" shows as "exe.txt". Joiners and the like, which scripts need, are not.
bool misleadsAReader(char32_t rune);

}  // namespace tarnview::base::unicode
