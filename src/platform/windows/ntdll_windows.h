#pragma once

#include <windows.h>

namespace tarnview::platform {

// ntdll is in every process; its exports are looked up rather than linked. Null when this
// system's ntdll lacks the function.
template <class Function>
Function ntdllFunction(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

}  // namespace tarnview::platform
