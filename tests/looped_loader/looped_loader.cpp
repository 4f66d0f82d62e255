// Makes its own module list lead back to its first module, prints "looped", and waits until
// killed: a process whose loader list never ends, as a hostile program can make its own. Nothing
// here may use the loader after the change, which would loop as well.
#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <cstdio>

using NtQueryInformationProcessFunction = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG,
                                                           PULONG);

int main() {
  const auto query = reinterpret_cast<NtQueryInformationProcessFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION basic{};
  if (query == nullptr ||
      query(GetCurrentProcess(), ProcessBasicInformation, &basic, sizeof(basic), nullptr) != 0) {
    return 2;
  }
  // PEB.Ldr (0x18) and PEB_LDR_DATA.InLoadOrderModuleList (0x10) in the 64-bit layout; the
  // SDK's headers leave the list unnamed.
  const auto* peb = reinterpret_cast<const std::byte*>(basic.PebBaseAddress);
  auto* ldr = *reinterpret_cast<std::byte* const*>(peb + 0x18);
  auto* head = reinterpret_cast<LIST_ENTRY*>(ldr + 0x10);
  LIST_ENTRY* first = head->Flink;
  if (first == head) return 2;
  head->Blink->Flink = first;
  std::printf("looped\n");
  std::fflush(stdout);
  Sleep(INFINITE);
  return 0;
}
