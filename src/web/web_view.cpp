#include "web/web_view.h"
