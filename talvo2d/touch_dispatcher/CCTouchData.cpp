#include "touch_dispatcher/CCTouchData.h"

#include <cstring>

NS_CC_BEGIN

CCTouchData::CCTouchData(TouchType t, int n, const int* pIds, const float* pXs, const float* pYs)
: type(t)
, count(0)
, ids(nullptr)
, xs(nullptr)
, ys(nullptr)
{
    // A negative count or missing arrays make an empty record rather than
    // a copy from nowhere.
    if (n <= 0 || !pIds || !pXs || !pYs) {
        return;
    }
    count = n;
    ids = new int[n];
    xs = new float[n];
    ys = new float[n];
    std::memcpy(ids, pIds, sizeof(int) * static_cast<size_t>(n));
    std::memcpy(xs, pXs, sizeof(float) * static_cast<size_t>(n));
    std::memcpy(ys, pYs, sizeof(float) * static_cast<size_t>(n));
}

CCTouchData::~CCTouchData()
{
    delete[] ids;
    delete[] xs;
    delete[] ys;
}

NS_CC_END
