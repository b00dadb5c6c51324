#pragma once

#include <QByteArray>

// What a search started on the bus for itself, to be ended after it.
struct TSearchPartners
{
    bool interfaceProgram = false;
    // The bus addresses whose centrifuges were started, comma-separated.
    QByteArray centrifuges;
};

// The partners a search asks on the bus.  A powered interface with powered centrifuges
// answers a search; the virtual ones run only when started, so a search starts those that
// do not run and ends them again afterwards.
class TFieldbusSearchPartners
{
public:
    virtual ~TFieldbusSearchPartners() = default;

    // The interface program and, with `centrifuges`, the centrifuges of the installation's
    // fieldbus instruments, each where it does not run yet.
    virtual TSearchPartners startSearchPartners(bool centrifuges) = 0;
    virtual void endSearchPartners(const TSearchPartners& started) = 0;
};
