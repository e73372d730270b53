// Arbitrary settings files: every key the program reads, then one write.
#include "FuzzChecks.h"
#include "FuzzUtil.h"
#include "IniFile.h"
#include "Settings.h"

#include <string_view>
#include <vector>

namespace {

constexpr std::string_view Missing = "\x01missing";
constexpr int32_t MissingNumber = -424242;
constexpr std::string_view WrittenPort = "/dev/ttyUSB0";

struct KeyValue {
    std::string Text;
    int32_t Number;
};

std::vector<KeyValue> ReadAll(const IniFile& ini) {
    std::vector<KeyValue> values;
    for (const IniKey& key : Key::All)
        values.push_back({ini.ReadString(key, Missing), ini.ReadInt(key, MissingNumber)});
    return values;
}

std::string KeyName(const IniKey& key) {
    return std::string(key.Section) + "/" + std::string(key.Name);
}

} // namespace

std::string CheckSettings(const uint8_t* data, size_t size) {
    const auto path = ScratchFile("Tunerix.ini");
    if (!WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size))) return {};
    IniFile ini(path);
    if (ini.ReadString(Key::Port, Default::Port, Limit::PortChars).size() > Limit::PortChars)
        return "the port is longer than its limit";
    const std::vector<KeyValue> before = ReadAll(ini);

    if (!ini.WriteString(Key::Port, WrittenPort)) return "the write failed";
    const IniFile after(path);
    if (after.ReadString(Key::Port, Missing) != WrittenPort)
        return "the written port reads back wrong";
    const std::vector<KeyValue> now = ReadAll(after);
    for (size_t i = 0; i < now.size(); ++i) {
        if (Key::All[i].Name == Key::Port.Name && Key::All[i].Section == Key::Port.Section)
            continue;
        if (now[i].Text != before[i].Text || now[i].Number != before[i].Number)
            return "writing the port changed " + KeyName(Key::All[i]);
    }
    return {};
}
