#include "support/CCNS.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

NS_CC_BEGIN

typedef std::vector<std::string> strArray;

namespace {

// Appends the pieces of src between occurrences of token; empty pieces
// are kept, so "1,,2" gives three parts and "" one empty part.
void split(const std::string& src, const char* token, strArray& vect) {
    const std::string::size_type tokenLength = std::strlen(token);
    std::string::size_type start = 0;
    for (;;) {
        std::string::size_type found = src.find(token, start);
        if (found == std::string::npos) {
            vect.push_back(src.substr(start));
            return;
        }
        vect.push_back(src.substr(start, found - start));
        start = found + tokenLength;
    }
}

// Accepts the pair form {a,b}: true with exactly two non-empty parts
// appended; false with the list emptied otherwise. Text around the braces
// is ignored and white space inside the parts is left to atof.
bool splitWithForm(const char* pStr, strArray& strs) {
    strs.clear();
    if (pStr == nullptr || *pStr == '\0') return false;

    const std::string content = pStr;
    const std::string::size_type posLeft = content.find('{');
    const std::string::size_type posRight = content.find('}');
    if (posLeft == std::string::npos || posRight == std::string::npos || posLeft > posRight) {
        return false;
    }

    const std::string pointStr = content.substr(posLeft + 1, posRight - posLeft - 1);
    if (pointStr.empty()) return false;
    if (pointStr.find('{') != std::string::npos || pointStr.find('}') != std::string::npos) {
        return false;
    }

    split(pointStr, ",", strs);
    if (strs.size() != 2 || strs[0].empty() || strs[1].empty()) {
        strs.clear();
        return false;
    }
    return true;
}

// atof, narrowed to float. A finite double beyond the float range becomes
// the infinity of its sign, as the IEEE narrowing gives it.
float parseFloat(const std::string& text) {
    const double value = std::atof(text.c_str());
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
        return value > 0 ? HUGE_VALF : -HUGE_VALF;
    }
    return (float)value;
}

}  // namespace

CCRect CCRectFromString(const char* pszContent) {
    CCRect result = CCRectZero;
    if (pszContent == nullptr) return result;

    const std::string content = pszContent;
    const std::string::size_type posLeft = content.find('{');
    std::string::size_type posRight = content.find('}');
    // The third closing brace ends the outer form.
    for (int i = 1; i < 3 && posRight != std::string::npos; ++i) {
        posRight = content.find('}', posRight + 1);
    }
    if (posLeft == std::string::npos || posRight == std::string::npos || posLeft > posRight) {
        return result;
    }

    const std::string inner = content.substr(posLeft + 1, posRight - posLeft - 1);
    const std::string::size_type pointEnd = inner.find('}');
    if (pointEnd == std::string::npos) return result;
    const std::string::size_type comma = inner.find(',', pointEnd);
    if (comma == std::string::npos) return result;

    const std::string pointText = inner.substr(0, comma);
    const std::string sizeText = inner.substr(comma + 1);

    strArray pointParts;
    strArray sizeParts;
    if (!splitWithForm(pointText.c_str(), pointParts)) return result;
    if (!splitWithForm(sizeText.c_str(), sizeParts)) return result;

    result.setRect(parseFloat(pointParts[0]), parseFloat(pointParts[1]),
                   parseFloat(sizeParts[0]), parseFloat(sizeParts[1]));
    return result;
}

CCPoint CCPointFromString(const char* pszContent) {
    CCPoint result = CCPointZero;
    strArray parts;
    if (splitWithForm(pszContent, parts)) {
        result.setPoint(parseFloat(parts[0]), parseFloat(parts[1]));
    }
    return result;
}

CCSize CCSizeFromString(const char* pszContent) {
    CCSize result = CCSizeZero;
    strArray parts;
    if (splitWithForm(pszContent, parts)) {
        result.setSize(parseFloat(parts[0]), parseFloat(parts[1]));
    }
    return result;
}

NS_CC_END
