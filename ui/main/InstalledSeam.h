#pragma once

// The implementation of a seam in use: the program's own, unless a stand-in (a test's) was
// installed; installing nullptr restores the program's.
template <class TInterface>
class TInstalledSeam
{
public:
    explicit TInstalledSeam(TInterface& own) : program(own) {}

    TInterface& get() const { return standIn ? *standIn : program; }
    void install(TInterface* replacement) { standIn = replacement; }

private:
    TInterface& program;
    TInterface* standIn = nullptr;
};
