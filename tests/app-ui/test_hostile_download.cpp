// A downloaded package tried through the application's road: the
// catalogue server serves 4525 with a configuration whose second resource
// names 4524's picture and script. The application downloads it (every
// entry is 4525's own, so it installs) and previews it; the package's
// script reads neither of 4524's files, and the host says why.
#include "ArchiveWriter.h"
#include "CatalogueServer.h"
#include "ProgramRun.h"

#include "Foundation/SDKSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string quoted(const std::string& s) { return talvotest::shellQuoted(s); }

// One resource of a configuration.
std::string resource(const std::string& n, const std::string& image, const std::string& script) {
    // The number serves as both id and layer. The arguments go into the XML unescaped, so they
    // must hold no quotes or markup characters.
    return "        <bean name=\"wallpaper_resource\">\n"
           "          <property name=\"type\" value=\"dynamic\"/>\n"
           "          <property name=\"id\" value=\"" + n + "\"/>\n"
           "          <property name=\"layer\" value=\"" + n + "\"/>\n"
           "          <property name=\"image\"><bean><property name=\"path\" value=\"" + image + "\"/></bean></property>\n"
           "          <property name=\"script_file\"><bean><property name=\"path\" value=\"" + script +
           "\"/></bean></property>\n"
           "        </bean>\n";
}

class HostileDownload : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder carries the running test's name, so tests added to this fixture do not share
        // a device or a log.
        base = talvotest::freshFolder(std::string("app-ui-hostile-download-") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        catalogueserver::ServerOptions options;
        options.packagesFolder = std::string(TALVO_SOURCE_DIR) + "/packages";
        options.clientText = "0123456789abcdef";
        server.reset(new catalogueserver::CatalogueServer(options));
        catalogueserver::ArchiveEntry script;
        script.name = "4525/probe.qjm";
        // The script finds the folder above its own package by cutting its image path at "4525/":
        // a path such as /x/4525/a gives /x/, and 4524's files are tried from there. The size
        // function returns nil when a file cannot be opened, which prints "refused"; a file that
        // opens prints "ESCAPED" with its length. The last line, "probe: done", shows that the
        // script ran to its end.
        script.data =
            "return function(entry, header)\n"
            "  local top = entry.config.image:match('^(.*/)4525/')\n"
            "  local function size(p) local f = io.open(p, 'rb') if not f then return nil end\n"
            "    local n = #f:read('*a') f:close() return n end\n"
            "  for _, name in ipairs({'4524/night.qjm', '4524/cloud.qjb'}) do\n"
            "    local n = size(top .. name)\n"
            "    print('probe: ' .. name .. (n and (': ESCAPED, ' .. n .. ' bytes') or ': refused'))\n"
            "  end\n"
            "  print('probe: done')\n"
            "end\n";
        catalogueserver::ArchiveEntry config;
        config.name = "software/wallpaper/wallpaper_item_4525_zh_CN.xml";
        // The first resource names the package's own file, so its image path contains the "4525/"
        // that the script looks for. The second names another package's files.
        config.data = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<beans>\n  <bean name=\"wallpaper_source\">\n"
                      "    <property name=\"id\" value=\"4525\"/>\n    <property name=\"resourceList\">\n      <list>\n" +
                      resource("1", "4525/probe.lua.lua", "4525/probe.lua.lua") +
                      resource("2", "4524/cloud.png.png", "4524/night.lua.lua") +
                      "      </list>\n    </property>\n  </bean>\n</beans>\n";
        server->addArchive("4525", catalogueserver::archiveBytes({script, config}));
        ASSERT_TRUE(server->start());
        // The settings are written after the server has started because two of them are built from
        // the running server: its host pattern and its port. The client text comes from the same
        // options the server was given, so both sides agree.
        sdk::Settings settings;
        settings.setStringForKey(server->discoveryHostPattern(), "catalogue.discovery_host");
        settings.setStringForKey("http://127.0.0.1:" + std::to_string(server->port()) + "/files",
                                 "catalogue.staging_url");
        settings.setStringForKey(options.clientText, "catalogue.client_text");
        settings.setStringForKey("120", "catalogue.request_timeout");
        ASSERT_TRUE(settings.saveFile(base + "/catalogue.conf"));
    }
    void TearDown() override {
        // TearDown runs even when SetUp failed partway, so the server may not exist yet.
        if (server) server->stop();
    }
    std::string base;
    std::unique_ptr<catalogueserver::CatalogueServer> server;
};

TEST_F(HostileDownload, AConfigurationNamingAnotherPackagesFilesReadsNothingOfThem) {
    // The live category; 4525 downloaded with a tap and previewed with a
    // second.
    talvotest::writeAll(base + "/download.txt",
                        "wait-idle\n"
                        "tap 28 42\nwait 0.5\ntap-text \"Live\"\nwait-idle\nwait 0.6\n"
                        "tap 53 140\nwait-idle\n"
                        "tap 53 140\nwait 0.5\nwait 1.0\n");
    // The command goes through a shell, hence the quoting of each path. The device root lies in
    // the test's fresh folder, so what this run installs stays apart from other runs.
    const talvotest::Run run = talvotest::runProgram(
        "TALVO_SETTINGS=" + quoted(base + "/catalogue.conf") + " " + quoted(TALVO_APP) + " --device-root " +
            quoted(base + "/device") + " --scenario " + quoted(base + "/download.txt") + " --out " +
            quoted(base + "/out"),
        base + "/app.log");
    EXPECT_TRUE(run.exitedWith(0)) << run.log;
    // Checked first, and fatally: a script that never ran would print no "ESCAPED" either, and the
    // checks below would mean nothing.
    ASSERT_NE(run.log.find("probe: done"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("probe: 4524/night.qjm: refused"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("probe: 4524/cloud.qjb: refused"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("ESCAPED"), std::string::npos) << run.log;
    // A file that does not exist would also be printed as refused. The host's own message shows
    // that the refusal was about ownership, and the read at the end shows that 4524's script was
    // there to be read.
    EXPECT_NE(run.log.find("4524/night.qjm is not the package's to read (it is package 4524's)"), std::string::npos)
        << run.log;
    // 4524 is still whole on the device.
    EXPECT_FALSE(talvotest::readAll(base + "/device/Documents/Talvo/4524/night.qjm").empty());
}

}  // namespace
