#ifndef TESTS_PLUGIN_SCRIPTPACKAGE_H
#define TESTS_PLUGIN_SCRIPTPACKAGE_H

// A package of one dynamic resource, written into a packages root as a
// hostile author would write one: the picture named, and the script
// ID/evil.qjm whose set-up function (it receives entry and header) has
// the given body. For the tests and the benches that play such packages.

#include <filesystem>
#include <fstream>
#include <string>

namespace scriptpackage {

// Writes the file, making its folder first.
inline bool writeFile(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out.flush());
}

inline bool write(const std::string& packagesRoot, const std::string& id, const std::string& setupBody,
                  const std::string& image = "4524/bg.png.png") {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<beans><bean name=\"wallpaper_source\">"
        "<property name=\"id\" value=\"" + id + "\"/>"
        "<property name=\"itemData\"><bean name=\"wallpaper_item\"><property name=\"slide\" value=\"1\"/></bean></property>"
        "<property name=\"resourceList\"><list><bean name=\"wallpaper_resource\">"
        "<property name=\"type\" value=\"dynamic\"/><property name=\"id\" value=\"1\"/>"
        "<property name=\"layer\" value=\"1\"/>"
        "<property name=\"image\"><bean><property name=\"path\" value=\"" + image + "\"/></bean></property>"
        "<property name=\"script_file\"><bean><property name=\"path\" value=\"" + id + "/evil.lua.lua\"/></bean></property>"
        "</bean></list></property></bean></beans>\n";
    return writeFile(packagesRoot + "software/wallpaper/wallpaper_item_" + id + "_zh_CN.xml", xml) &&
           writeFile(packagesRoot + id + "/evil.qjm", "return function(entry, header)\n" + setupBody + "\nend\n");
}

}  // namespace scriptpackage

#endif
