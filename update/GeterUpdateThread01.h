#pragma once

#include "update/GeterUpdateThreadBase.h"

// Normal update of a receiver that is bound and running: one link-mode window.
class GeterUpdateThread01 : public GeterUpdateThreadBase {
    Q_OBJECT
public:
    using GeterUpdateThreadBase::GeterUpdateThreadBase;

protected:
    bool enterLinkMode() override;
    const char* logName() const override { return "GeterUpdateThread01"; }
};
