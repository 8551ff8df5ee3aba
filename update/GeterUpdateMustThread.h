#pragma once

#include "update/GeterUpdateThreadBase.h"

// Forced update of a receiver waiting in its forced-update state: up to three
// link-mode windows, renewed for every thread object.
class GeterUpdateMustThread : public GeterUpdateThreadBase {
    Q_OBJECT
public:
    using GeterUpdateThreadBase::GeterUpdateThreadBase;

    static constexpr int LinkWindows = 3;

protected:
    bool enterLinkMode() override;
    const char* logName() const override { return "GeterUpdateMustThread"; }
};
