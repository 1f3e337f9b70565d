// Every property-list reader, from bytes: the bounded check, the value
// tree over libplist (lenient and strict), the Foundation reader (which
// tries its own XML reader first) and the writers over what they read.
#include "Foundation/NSLog.h"
#include "Foundation/SDKPropertyList.h"
#include "Foundation/PlistPrecheck.h"
#include "Foundation/PropertyList.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sdk::setLogSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    sdk::plistSafeForParser(data, size, &why);
    sdk::PlistValue tree;
    if (sdk::parsePropertyList(data, size, tree)) {
        std::string xml;
        sdk::serializePropertyListXML(tree, xml);
    }
    sdk::PlistParseError error;
    sdk::parsePropertyList(data, size, tree, true, &error);
    NSValue value;
    if (sdk::propertyListFromData(std::string(reinterpret_cast<const char*>(data), size), &value)) {
        std::string xml;
        sdk::propertyListToXML(value, &xml);
    }
    return 0;
}
