#pragma once

#include "refserver/HttpTypes.h"

struct RefContext;

// The small table service: queryTable, insertTable and modyTable on named
// tables whose rows are ordered field/value lists, kept in memory.
class TableService {
public:
    explicit TableService(RefContext& context);

    HttpResponse handle(const HttpRequest& request);

private:
    RefContext& m_ctx;
};
