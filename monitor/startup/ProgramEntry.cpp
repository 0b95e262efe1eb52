#include "monitor/startup/ProgramEntry.h"

#include "framework/Abort.h"

#include <exception>

int RunProgram(const std::function<void()> &program, const std::function<void(const std::string &)> &showException)
{
    try {
        program();
    } catch (const EAbort &) {
        // Start-up was ended on purpose: leave without a word.
    } catch (const std::exception &e) {
        showException(e.what());
    } catch (...) {
        showException("");
    }
    return 0;
}
