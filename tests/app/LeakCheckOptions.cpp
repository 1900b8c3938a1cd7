// Mesa's GL driver, loaded and unloaded by EGL, leaves allocations that LeakSanitizer can only
// name by an unloaded module, so the window tests run without the leak check; the same game
// code is leak-checked by the headless tests. Read only by AddressSanitizer's runtime.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "detect_leaks=0";
}
