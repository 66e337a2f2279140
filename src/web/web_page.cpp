#include "web/web_page.h"

QByteArray ClassViewPage(const tWebPageConfig&) {
    return QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body></body></html>");
}
