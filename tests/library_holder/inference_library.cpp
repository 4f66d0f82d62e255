// A library to be loaded under an inference library's file name.
extern "C" __declspec(dllexport) int inference_library_version() { return 1; }
