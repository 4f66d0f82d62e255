// A library built under an inference library's file name (libllama.so), for hostile_bench's
// process that holds one.
extern "C" __attribute__((visibility("default"))) int inference_library_version() { return 1; }
