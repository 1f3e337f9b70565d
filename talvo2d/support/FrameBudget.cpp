#include "support/FrameBudget.h"

NS_CC_BEGIN

bool frameBudgetSpent() { return false; }

NS_CC_END
