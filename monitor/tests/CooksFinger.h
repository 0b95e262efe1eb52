#pragma once
// A cook's finger at the program's sign-in window: once it is the modal
// window, the button of `login` is touched and `password` typed on the
// keyboard it opens; then `beforeEnter` runs with the keyboard's Enter,
// which it presses when the test wants the password checked (at once, or
// once the server is made to fail).
#include "monitor/dialogs/TouchLogin.h"
#include "touch/SetTouchBtn.h"
#include "touch/TecladoEstandar.h"
#include "touch/TouchKeyboard.h"

#include "WindowTestEnv.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace wintest {

inline void SignInByTouch(const std::string &login, const std::string &password,
                          std::function<void(std::function<void()> enter)> beforeEnter)
{
    When([] { return dynamic_cast<TFTouchLogin *>(QApplication::activeModalWidget()) != nullptr; },
         [login, password, beforeEnter] {
             auto *window = dynamic_cast<TFTouchLogin *>(QApplication::activeModalWidget());
             for (int i = 0; i < window->Grid()->Count; ++i) {
                 TTouchBtn *b = window->Grid()->GetItem(i);
                 if (b->Key != login) continue;
                 // The touch opens the keyboard, which runs until its Enter.
                 When([] { return FTecladoEstandar && FTecladoEstandar->isVisible(); },
                      [password, beforeEnter] {
                          for (const char ch : password)
                              FTecladoEstandar->TouchKeyboard2->PressKey(QString(QChar(ch)));
                          beforeEnter([] {
                              if (FTecladoEstandar) FTecladoEstandar->TouchKeyboard2->PressKey("Enter");
                          });
                      });
                 QTimer::singleShot(0, b->Control, [b] { b->Control->click(); });
                 return;
             }
             ADD_FAILURE() << "no button for " << login;
         });
}

}  // namespace wintest
