#pragma once
// The end of a program that uses the client library.
//
// The process's exit handlers include the client library's: they unload it
// and shut its connections down under the threads still inside it (an
// engine probe's statement, a call given up on a server that does not
// answer, a cancel), which then crash the process, or wait for ever on a
// call that never returns. A program closes its connections first and then
// ends here: its output flushed, the process ended with `status` at once,
// without exit handlers; whatever a given-up call still holds ends with it.

namespace db {

[[noreturn]] void endProcess(int status);

}  // namespace db
