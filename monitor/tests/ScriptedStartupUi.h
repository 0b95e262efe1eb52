#pragma once
// The dialogs of start-up, scripted: the settings dialog answers through
// `ajustes` (false: not confirmed), the login signs in the next (login,
// secret) pair — by PIN or password as start-up asks — and nothing left means
// the login was closed. What start-up showed is kept in `eventos`.
#include "db/Query.h"
#include "framework/Usuario.h"
#include "parties/Vendedor.h"
#include "monitor/startup/MonitorData.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class ScriptedStartupUi : public MonitorStartupUi {
public:
    using Logins = std::deque<std::pair<std::string, std::string>>;
    explicit ScriptedStartupUi(Logins l = {}) : logins(std::move(l)) {}

    std::vector<std::string> eventos;
    std::function<bool(TMonitorData &)> ajustes = [](TMonitorData &) { return false; };
    Logins logins;
    int ocupado = 0;                // busy-cursor depth
    bool ocupadoEnDialogo = false;  // a dialog opened under the busy cursor
    int vendedores = -1;            // sellers the login was given
    bool usarPin = false;

    bool runSettingsDialog(TMonitorData &d) override {
        eventos.push_back("ajustes");
        ocupadoEnDialogo |= ocupado != 0;
        return ajustes(d);
    }
    bool runLogin(TMonitorData &d, TUsuario &user, TPlantillaVendedores &sellers, bool pin) override {
        eventos.push_back("login");
        ocupadoEnDialogo |= ocupado != 0;
        vendedores = sellers.GetCount();
        usarPin = pin;
        if (logins.empty()) return false;
        const auto [login, pass] = logins.front();
        logins.pop_front();
        user.SetLogin(login);
        if (pin)
            user.SetPin(pass);
        else
            user.SetPass(pass);
        db::Query q(d.ReadTransaction);
        return d.Reading([&] { return user.Login(q, pin, "") > 0; });
    }
    void setStatusText(const std::string &t) override { eventos.push_back(t); }
    void setBusyCursor(bool b) override { ocupado += b ? 1 : -1; }
};
