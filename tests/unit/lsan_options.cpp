// The leak checker's default options for the unit tests: the suppressions of the libraries
// the engine does not own, which the other tests get through their environment.
extern "C" const char *__lsan_default_options()
{
    return "suppressions=" HX_LSAN_SUPPRESSIONS;
}
