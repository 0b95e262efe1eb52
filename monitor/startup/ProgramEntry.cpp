#include "monitor/startup/ProgramEntry.h"

#include "framework/Abort.h"

#include <exception>

#include <sys/stat.h>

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

void CompartirConElGrupo()
{
    // rwx for the owner and the group, nothing for others.
    ::umask(S_IRWXO);
}
