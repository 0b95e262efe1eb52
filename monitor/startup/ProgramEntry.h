#pragma once
// The program's entry around start-up and the message loop: how a start-up
// that ends early leaves. The silent abort (EAbort: a dialog was cancelled, the
// login closed, an installer started) ends it without a word; any other
// exception that reaches here is shown once with the platform's standard
// exception box (its message; an empty one for an exception that carries no
// message) and ends it too. Nothing after the failing step runs.
#include <functional>
#include <string>

// The kitchen program, from the application object to the end of its message
// loop (the program's main; tests run it in a process of their own).
int ZeltoraMain(int argc, char **argv);

// Runs the program (start-up, then the message loop) and returns 0 however
// it ended; `showException` shows an exception's message.
int RunProgram(const std::function<void()> &program, const std::function<void(const std::string &)> &showException);

// The files and folders the program makes in its all-users folder belong to
// the kitchen's group (the folder is the group's and setgid): the next kitchen
// user of the machine must be able to write them again, and nobody outside
// the group may read them (the settings keep the database password). Sets the
// process's umask so; the first thing the program does.
void CompartirConElGrupo();
