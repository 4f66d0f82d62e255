#pragma once

#include <any>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace tarnview::base {

// An error value: its text, an optional cause (kept when a caller adds context) and an
// optional typed payload that callers can look for anywhere along the cause chain.
class Error {
 public:
  explicit Error(std::string text) : text_(std::move(text)) {}

  // "<context>: <cause text>", keeping the cause.
  static Error wrap(std::string_view context, Error cause);
  // A text of the caller's own making that still keeps the cause.
  static Error withCause(std::string text, Error cause);

  template <class P>
  Error withPayload(P payload) && {
    payload_ = std::make_shared<const std::any>(std::move(payload));
    return std::move(*this);
  }

  const std::string& text() const { return text_; }
  const Error* cause() const { return cause_.get(); }

  // The first payload of type P on this error or any of its causes.
  template <class P>
  const P* find() const {
    for (const Error* e = this; e != nullptr; e = e->cause()) {
      if (e->payload_) {
        if (const P* p = std::any_cast<P>(e->payload_.get())) return p;
      }
    }
    return nullptr;
  }

 private:
  std::string text_;
  std::shared_ptr<const Error> cause_;
  std::shared_ptr<const std::any> payload_;
};

template <class T>
using Result = std::expected<T, Error>;

// An operation that yields nothing but may fail.
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string text) { return std::unexpected(Error(std::move(text))); }
inline std::unexpected<Error> fail(Error e) { return std::unexpected(std::move(e)); }

}  // namespace tarnview::base
