// A shared library without the module exports, for the plug-in loader's tests.
extern "C" int NotAModule() { return 0; }
