#pragma once
// How an amount was paid: the amounts per payment method and their running
// total. Tickets and point-of-sale invoices own one each.
class TConjuntoImportesFP {
public:
    // Overwrites the total; the entries are not looked at.
    void SetTotal(double value) { Total = value; }

    double Total = 0.0;
};
