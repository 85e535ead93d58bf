/*
 * Compiles the written message sources, adds a generated biography for persons who have none, and
 * packs the lot into named message files. The written sources go first, because the ids they fill
 * decide which biographies are still needed. The first failure ends the run with the error filled
 * in, and the caller's file map is touched only once everything has been built.
 */
#include "tools/qvdata/messages.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/msgc/msgc.h"
#include "tools/qvdata/sjis_text.h"
#include "tools/qvdata/world_sources.h"

namespace qvtool {

namespace fs = std::filesystem;

namespace {

constexpr int kBiographyPersons = 800;

// The line of "@id" in a source, for messages the compiler names by id only.
int LineOfMessage(const std::string& source, int id)
{
    std::istringstream in(source);
    std::string line;
    const std::string head =
        std::string("@").append(std::to_string(id)); // appended: GCC -O3 misreads "@" + string as overlapping
    for (int n = 1; std::getline(in, line); ++n) {
        // The id must end right after its digits, so a search for "@12" passes over a line "@123".
        // A carriage return counts as an end because getline strips only the line feed.
        if (line.rfind(head, 0) == 0 &&
            (line.size() == head.size() || line[head.size()] == ' ' || line[head.size()] == '\r')) {
            return n;
        }
    }
    return 0;
}

SourceError CompileError(const std::string& path, const std::string& source, const std::string& message)
{
    SourceError e{path, 0, "", message};
    int value = 0;
    if (std::sscanf(message.c_str(), "line %d:", &value) == 1) {
        e.line = value;
        e.message = message.substr(message.find(':') + 2);
    } else if (std::sscanf(message.c_str(), "message %d:", &value) == 1) {
        e.line = LineOfMessage(source, value);
    }
    return e;
}

const char* TraitOf(const CSourceTable& t, const SourceRow& p)
{
    const int64_t a[4] = {t.Int(p, "leadership"), t.Int(p, "war"), t.Int(p, "intelligence"), t.Int(p, "politics")};
    // max_element returns the first of equal values, so 80, 80, 60, 70 picks index 0. The order of
    // the four abilities must match that of kTraits.
    const int best = int(std::max_element(a, a + 4) - a);
    static const char* const kTraits[4] = {"兵を率いる才に長けた", "武勇に優れた", "知略に長けた", "政務に通じた"};
    return kTraits[best];
}

} // namespace

std::string MakeBiographySource(const WorldSources& w, const SourceRow& p)
{
    const CSourceTable& t = w.persons;
    std::string text = t.Text(p, "surname") + t.Text(p, "given");
    text += "（" + t.Text(p, "reading") + "）。";
    text += std::to_string(t.Int(p, "birth")) + "年生まれ。";
    text += TraitOf(t, p);
    text += t.Int(p, "sex") == 1 ? "女性。" : "人物。";
    const int64_t district = t.Int(p, "district");
    // The sentence about service needs the whole chain from district to force to kingdom; a link
    // that is not found leaves the sentence out without an error.
    if (t.Int(p, "status") == 3 && district >= 0) {
        const SourceRow* d = w.districts.Find(district);
        const SourceRow* f = d != nullptr ? w.forces.Find(w.districts.Int(*d, "force")) : nullptr;
        const SourceRow* k = f != nullptr ? w.kingdoms.Find(w.forces.Int(*f, "kingdom")) : nullptr;
        if (k != nullptr) {
            text += w.kingdoms.Text(*k, "name") + "に仕える。";
        }
    }
    return text;
}

bool MakeMessageFiles(const std::string& sourceDir, const WorldSources& world,
                      std::map<std::string, std::vector<uint8_t>>& files, SourceError& error)
{
    std::map<int, msgc::ByteCode> all;
    std::map<int, std::string> definedIn;
    std::vector<fs::path> sources;
    std::error_code ec;
    // With an error code passed in, a directory that cannot be opened gives an empty loop instead
    // of an exception.
    for (const auto& entry : fs::directory_iterator(fs::path(sourceDir) / "messages", ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".msg") {
            sources.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting makes it repeatable which of two clashing files is
    // reported and which is named as the first.
    std::sort(sources.begin(), sources.end());
    for (const fs::path& path : sources) {
        std::ifstream in(path, std::ios::binary);
        const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string sjis;
        if (!Utf8ToSjis(utf8, sjis)) {
            error = {path.string(), 0, "", "not UTF-8, or a character with no Shift-JIS form"};
            return false;
        }
        std::map<int, msgc::ByteCode> entries;
        std::string message;
        if (!msgc::CompileMessageSource(sjis, entries, message)) {
            error = CompileError(path.string(), utf8, message);
            return false;
        }
        for (auto& [id, code] : entries) {
            if (all.count(id) != 0) {
                // The line is looked up in the UTF-8 text; definedIn still holds the earlier file,
                // as it is updated only after this check.
                error = {path.string(), LineOfMessage(utf8, id), "",
                         "message " + std::to_string(id) + " is also defined in " + definedIn[id]};
                return false;
            }
            definedIn[id] = path.filename().string();
            all[id] = std::move(code);
        }
    }
    for (const SourceRow& row : world.persons.rows) {
        const int id = int(world.persons.Int(row, "id"));
        // Person 12 has message 15012. The check also means that of two rows with the same id the
        // first one supplies the text.
        if (id >= kBiographyPersons || all.count(kBiographyMessageBase + id) != 0) {
            continue; // a written biography in the sources wins
        }
        msgc::ByteCode code;
        std::string message;
        if (!msgc::CompileMessageText(MakeBiographySource(world, row), code, message)) {
            // Generated text has no source line, so the error points at the person's surname cell.
            error = world.persons.ErrorAt(row, "surname", "biography: " + message);
            return false;
        }
        all[kBiographyMessageBase + id] = std::move(code);
    }
    std::map<int, std::vector<uint8_t>> byFile;
    std::string message;
    if (!msgc::BuildMessageFiles(all, byFile, message)) {
        error = {(fs::path(sourceDir) / "messages").string(), 0, "", message};
        return false;
    }
    for (auto& [fileId, bytes] : byFile) {
        // A file already in the map under this name is replaced.
        files[msgc::MessageFileName(fileId)] = std::move(bytes);
    }
    return true;
}

} // namespace qvtool
