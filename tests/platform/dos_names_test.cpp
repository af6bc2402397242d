#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace koz::platform {
namespace {

// The DOS name of each host name of one directory, assigned afresh.
std::map<std::string, std::string> names_for(std::vector<std::string> hosts) {
    std::sort(hosts.begin(), hosts.end());
    DosNameMap names;
    assign_dos_names(hosts, names);
    std::map<std::string, std::string> out;
    for (const auto& [dos, host] : names) {
        EXPECT_TRUE(out.emplace(host, dos).second) << host << " has two names";
    }
    return out;
}

TEST(DosNames, EveryHostNameGetsAnEightDotThreeName) {
    struct Case {
        const char* host;
        const char* dos;
    };
    const Case cases[] = {
        {"notes.txt", "NOTES.TXT"},           // fits: no alias
        {"README", "README"},
        {"My Notes.txt", "MYNOTE~1.TXT"},     // spaces dropped
        {"README.markdown", "README~1.MAR"},  // long extension
        {".bashrc", "BASHRC~1"},              // a leading dot is no extension
        {".config.json", "CONFIG~1.JSO"},
        {"Documents", "DOCUME~1"},            // long base
        {"archive.tar.gz", "ARCHIV~1.GZ"},    // several dots: the last extension
        {"a.b.c", "AB~1.C"},
        {"a+b=c;d.txt", "A_B_C_~1.TXT"},      // characters DOS forbids become '_'
        {"caf\xC3\xA9 menu.txt", "CAFMEN~1.TXT"},  // what DOS cannot hold at all is dropped
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "~1.TXT"},
        {"x.\xC3\xA9t\xC3\xA9", "X~1.T"},
        {"name.", "NAME~1"},
        {"ab cd", "ABCD~1"},
    };
    std::vector<std::string> hosts;
    for (const Case& c : cases) hosts.push_back(c.host);
    const auto names = names_for(hosts);
    for (const Case& c : cases) {
        EXPECT_EQ(names.at(c.host), c.dos) << c.host;
        EXPECT_TRUE(is_valid_dos_name(c.dos)) << c.dos;
    }
}

TEST(DosNames, CaseTwinsLeaveTheNameToUpperThenLowerThenFirstInByteOrder) {
    EXPECT_EQ(names_for({"Same.txt", "SAME.TXT"}),
              (std::map<std::string, std::string>{{"SAME.TXT", "SAME.TXT"}, {"Same.txt", "SAME~1.TXT"}}));
    EXPECT_EQ(names_for({"Same.txt", "same.txt", "sAME.txt"}),
              (std::map<std::string, std::string>{
                  {"same.txt", "SAME.TXT"}, {"Same.txt", "SAME~1.TXT"}, {"sAME.txt", "SAME~2.TXT"}}));
    EXPECT_EQ(names_for({"sAME.txt", "Same.txt"}),
              (std::map<std::string, std::string>{{"Same.txt", "SAME.TXT"}, {"sAME.txt", "SAME~1.TXT"}}));
}

// N counts up in byte order of the host names; the base gives way to longer numbers, and a
// real 8.3 name is never taken by an alias.
TEST(DosNames, NumbersGoInByteOrderPastNineAndSkipRealNames) {
    std::vector<std::string> hosts = {"MYNOTE~2.TXT", "mynot~11.txt"};
    for (int i = 0; i < 12; ++i) hosts.push_back("My Notes " + std::string(1, static_cast<char>('a' + i)) + ".txt");
    const auto names = names_for(hosts);
    EXPECT_EQ(names.at("MYNOTE~2.TXT"), "MYNOTE~2.TXT");
    EXPECT_EQ(names.at("mynot~11.txt"), "MYNOT~11.TXT");
    const char* expected[] = {"MYNOTE~1.TXT", "MYNOTE~3.TXT", "MYNOTE~4.TXT", "MYNOTE~5.TXT",
                              "MYNOTE~6.TXT", "MYNOTE~7.TXT", "MYNOTE~8.TXT", "MYNOTE~9.TXT",
                              "MYNOT~10.TXT", "MYNOT~12.TXT", "MYNOT~13.TXT", "MYNOT~14.TXT"};
    for (int i = 0; i < 12; ++i) {
        const std::string host = "My Notes " + std::string(1, static_cast<char>('a' + i)) + ".txt";
        EXPECT_EQ(names.at(host), expected[i]) << host;
    }
    EXPECT_EQ(alias_name({"ABCDEF", "TXT"}, 123), "ABCD~123.TXT");
    EXPECT_EQ(alias_name({"ABCDEF", ""}, 9999999), "~9999999");
    EXPECT_EQ(alias_name({"ABCDEF", ""}, 10000000), "");
}

// A name handed out keeps naming its file while the file is there, whatever appears or goes
// beside it; a fresh start gives the names by the rule again.
TEST(DosNames, NamesAlreadyGivenStayWithTheirFiles) {
    DosNameMap names;
    std::vector<std::string> hosts = {"My Notes b.txt", "notes.txt"};
    assign_dos_names(hosts, names);
    ASSERT_EQ(names.at("MYNOTE~1.TXT"), "My Notes b.txt");
    ASSERT_EQ(names.at("NOTES.TXT"), "notes.txt");

    hosts = {"My Notes a.txt", "My Notes b.txt", "NOTES.TXT", "notes.txt"};
    assign_dos_names(hosts, names);
    EXPECT_EQ(names.at("MYNOTE~1.TXT"), "My Notes b.txt");
    EXPECT_EQ(names.at("MYNOTE~2.TXT"), "My Notes a.txt");
    EXPECT_EQ(names.at("NOTES.TXT"), "notes.txt");
    EXPECT_EQ(names.at("NOTES~1.TXT"), "NOTES.TXT");

    hosts = {"My Notes a.txt", "NOTES.TXT"};  // gone: their names are free again
    assign_dos_names(hosts, names);
    EXPECT_EQ(names.count("MYNOTE~1.TXT"), 0u);
    EXPECT_EQ(names.at("NOTES.TXT"), "NOTES.TXT");
    EXPECT_EQ(names.size(), 3u);
}

}  // namespace
}  // namespace koz::platform
