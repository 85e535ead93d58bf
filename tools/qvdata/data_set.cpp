/*
 * Builds a complete game data folder from the text sources, the font and the builder's drawing and
 * sound code. BuildDataSet condenses the inputs into a stamp and stops early when the output
 * folder already carries the same one. Otherwise WriteAll fills a fresh folder under a temporary
 * name, the stamp is added last, and the finished folder is swapped in for the old one. Inside
 * WriteAll the makers share two maps of resources, stored and compressed, which are emptied to a
 * spill file as they fill. The first failure ends the build with a message in error, and the
 * half-made folder is removed.
 */
#include "tools/qvdata/data_set.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <span>
#include <sstream>

#include "platform/resources/resource_ids.h"
#include "tools/fontgen/glyph_font.h"
#include "tools/lnk/lnk_writer.h"
#include "tools/qvdata/battle_ai_tables.h"
#include "tools/qvdata/battle_maps.h"
#include "tools/qvdata/battle_programs.h"
#include "tools/qvdata/cursors.h"
#include "tools/qvdata/effects.h"
#include "tools/qvdata/event_compiler.h"
#include "tools/qvdata/faces.h"
#include "tools/qvdata/force_map_pictures.h"
#include "tools/qvdata/formations.h"
#include "tools/qvdata/gt4v_writer.h"
#include "tools/qvdata/guide_pictures.h"
#include "tools/qvdata/help_document.h"
#include "tools/qvdata/hop_table.h"
#include "tools/qvdata/image_sets.h"
#include "tools/qvdata/messages.h"
#include "tools/qvdata/online_pictures.h"
#include "tools/qvdata/pictures.h"
#include "tools/qvdata/resource_spill.h"
#include "tools/qvdata/scenario_chunks.h"
#include "tools/qvdata/sjis_text.h"
#include "tools/qvdata/soldier_sheets.h"
#include "tools/qvdata/start_menu_pictures.h"
#include "tools/qvdata/tie_in_pictures.h"
#include "tools/qvdata/townspeople.h"
#include "tools/qvdata/world_sources.h"
#include "tools/sound/sound_data.h"
#include "tools/sound/story_movies.h"

namespace qvtool {

namespace fs = std::filesystem;

namespace {

// Bump when the builder's output changes for the same sources.
constexpr char kBuilderVersion[] = "qvdata 4";
// Lives inside the data set itself, so it is moved or deleted together with the files it vouches
// for.
constexpr char kStampName[] = ".qvdata-stamp";

// The hash so far comes in and goes out through h, so feeding data in pieces gives the same result
// as feeding it all at once. HashFile depends on this to read in blocks.
void HashBytes(uint64_t& h, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        h = (h ^ p[i]) * 0x100000001B3ull; // FNV-1a
    }
}

// Mixes in the path as well as the contents, so renaming a source changes the stamp even when no
// byte in it does. The path is hashed as spelled, so another spelling of the source folder gives
// another stamp too.
bool HashFile(uint64_t& h, const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::string name = path.generic_string();
    HashBytes(h, name.data(), name.size());
    char buffer[1 << 16];
    // The last, short block makes read fail but still leaves its length in gcount. A file of 70000
    // bytes gives one full read of 65536, then a failed read with 4464 bytes that are still
    // hashed, then a read with a count of 0 that ends the loop.
    while (in.read(buffer, sizeof(buffer)) || in.gcount() > 0) {
        HashBytes(h, buffer, size_t(in.gcount()));
    }
    return true;
}

// The stamp covers everything that decides the output: the builder's version text, each regular
// file under the source folder, the font and, when its path is given, the builder program. The
// result is the 64-bit hash in hex, without leading zeros.
std::string InputStamp(const std::string& sourceDir, const BuildOptions& options)
{
    uint64_t h = 0xCBF29CE484222325ull;
    HashBytes(h, kBuilderVersion, sizeof(kBuilderVersion));
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(sourceDir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file()) {
            files.push_back(it->path());
        }
    }
    // The directory iterator promises no order, and the hash depends on order, so without the sort
    // the same sources could give different stamps.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        HashFile(h, f);
    }
    HashFile(h, options.fontPath);
    if (!options.builderPath.empty()) {
        HashFile(h, options.builderPath);
    }
    std::ostringstream s;
    s << std::hex << h;
    return s.str();
}

// Returns an empty string when there is no stamp file. That cannot match a computed stamp, which
// has at least one hex digit, so a folder without a stamp is rebuilt.
std::string ReadStamp(const std::string& outDir)
{
    std::ifstream in(fs::path(outDir) / kStampName);
    std::string s;
    std::getline(in, s);
    return s;
}

std::string UniqueSuffix()
{
    std::random_device device; // the system's entropy: only names the folder, never reaches the data
    std::ostringstream s;
    s << std::hex << device() << device();
    return s.str();
}

// Moves the finished folder over the old one; the old one is kept until the new one is in place.
bool ReplaceFolder(const fs::path& built, const fs::path& out, std::string& error)
{
    std::error_code ec;
    const fs::path old = out.string() + ".old-" + UniqueSuffix();
    fs::remove_all(old, ec);
    const bool hadOld = fs::exists(out);
    if (hadOld) {
        // Two renames instead of a copy: the old folder steps aside, then the new one takes its
        // name. If this first one fails, nothing has changed yet and the old set is still in use.
        fs::rename(out, old, ec);
        if (ec) {
            error = "cannot move " + out.string() + " aside: " + ec.message();
            return false;
        }
    }
    fs::rename(built, out, ec);
    if (ec) {
        error = "cannot move the new data set to " + out.string() + ": " + ec.message();
        // Puts the old set back under its own name, so a failed swap still leaves a usable data
        // folder. The message was already composed from the first error, and the result of this
        // rename does not alter it.
        if (hadOld) {
            std::error_code back;
            fs::rename(old, out, back);
        }
        return false;
    }
    // The new set is in place by now, so an old folder that cannot be deleted does not turn the
    // build into a failure.
    fs::remove_all(old, ec);
    return true;
}

// The header block first: the readers take the first chunk after the id table as the header.
std::vector<LinkChunk> OrderScenarioChunks(std::map<uint32_t, std::vector<uint8_t>> chunks)
{
    std::vector<LinkChunk> ordered;
    // Indexing creates the header entry when the map lacks one, so the list starts with a header
    // chunk in every case, if need be an empty one. The moved-from entry stays in the map, which
    // is why the loop skips its id. The other chunks follow in ascending id order, as the map
    // keeps them.
    ordered.push_back({kChunkScenarioHeader, std::move(chunks[kChunkScenarioHeader])});
    for (auto& [id, bytes] : chunks) {
        if (id != kChunkScenarioHeader) {
            ordered.push_back({id, std::move(bytes)});
        }
    }
    return ordered;
}

// The face banks straight into the spill, a picture at a time; each id stays taken in stored.
class CFaceSpill : public IBankSink {
public:
    // Keeps references only, so the spill, the map and the error string must outlive this object.
    CFaceSpill(CResourceSpill& spill, std::map<int, std::vector<uint8_t>>& stored, std::string& error)
        : m_spill(spill), m_stored(stored), m_error(error)
    {
    }
    void Begin(int id) override
    {
        m_id = id;
        // Once a step has failed, ok stays false and the later calls do nothing, so error keeps
        // the message of the first failure.
        ok = ok && m_spill.BeginStored(id, m_error);
    }
    void Append(std::span<const uint8_t> bytes) override { ok = ok && m_spill.AppendStored(bytes, m_error); }
    void Rewrite(size_t at, std::span<const uint8_t> bytes) override
    {
        ok = ok && m_spill.RewriteStored(at, bytes, m_error);
    }
    void End() override
    {
        ok = ok && m_spill.EndStored(m_error);
        // Indexing alone inserts an empty entry. It marks the id as used for makers that check for
        // a clash, without holding the bank's bytes in memory.
        m_stored[m_id];
    }

    // The sink's calls return nothing, so whoever drives it must read this after the last one.
    bool ok = true;

private:
    CResourceSpill& m_spill;
    std::map<int, std::vector<uint8_t>>& m_stored;
    std::string& m_error;
    int m_id = -1;
};

// Makes every file of the set under dir, in an order that matters: sources are loaded and checked
// first, resources are made and spilled next, the packs are written once all resources exist, and
// the files that stand outside the packs follow. It returns at the first failure and leaves the
// cleaning up to BuildDataSet.
bool WriteAll(const std::string& sourceDir, const fs::path& dir, const BuildOptions& options, std::string& error)
{
    TakeGt4vRefusals(); // what an earlier build in this process left is not this one's
    WorldSources world;
    SourceError sourceError;
    if (!LoadWorldSources(sourceDir, world, sourceError)) {
        error = sourceError.Text();
        return false;
    }
    // Each scenario's own world, checked before anything is drawn.
    std::map<int, WorldSources> scenarioWorlds;
    for (const SourceRow& row : world.scenarios.rows) {
        const int number = int(world.scenarios.Int(row, "id"));
        if (!LoadScenarioWorld(sourceDir, world, number, scenarioWorlds[number], sourceError)) {
            error = sourceError.Text();
            return false;
        }
    }

    std::vector<uint8_t> font;
    if (!RenderGlyphFont(options.fontPath, font, error)) {
        return false;
    }
    if (!WriteFileBytes((dir / "font" / "F_FONTJ.qvu").string(), font, error)) {
        return false;
    }
    // What is made goes to a file beside the set as it is made, and the packs are written from it
    // at the end: only the ids stay in memory (an empty stand-in each), which the makers
    // need to refuse a clash.
    CResourceSpill spill;
    if (!spill.Open((dir / ".resources").string(), error)) {
        return false;
    }
    std::map<int, std::vector<uint8_t>> stored;
    std::map<int, std::vector<uint8_t>> compressed;
    // Captures the maps by reference, so each call hands over whatever has been added since the
    // last one. It is called between groups of makers to keep the memory in use to about one
    // group's pictures.
    const auto spillMade = [&] { return spill.Take(stored, compressed, error); };
    // The hop table is read in place by the readers, so it is stored, not compressed.
    stored[kDistResourceId] = MakeDistResource(ComputeHopTable(GetCityLinks(world)));
    if (!MakeFormationResources(sourceDir, stored, error)) {
        return false;
    }
    if (!MakeBattleProgramResources(sourceDir, stored, error) ||
        !MakeBattleAITableResources(sourceDir, stored, error)) {
        return false;
    }
    if (!MakePictureResources(options.fontPath, stored, error) ||
        !MakeTieInPictureResources(options.fontPath, stored, error) ||
        !MakeStartMenuPictureResources(options.fontPath, stored, error)) {
        return false;
    }
    for (auto& [id, bank] : MakeOnlineImageBanks(options.fontPath)) {
        stored[id] = std::move(bank);
    }
    if (!spillMade()) {
        return false;
    }
    CFaceSpill faceSpill(spill, stored, error);
    // The banks leave through the sink while the presence table comes back as the result, so a
    // failed write shows only in faceSpill.ok.
    const std::vector<uint8_t> facePresence = MakeFaces(world, faceSpill);
    if (!faceSpill.ok) {
        return false;
    }
    // The cursors the program shows, read from the data folder at start.
    if (!WriteFileBytes((dir / "DATA" / kCursorFileName).string(), MakeCursorFile(), error)) {
        return false;
    }
    // The face cache reads the presence file from the data folder.
    if (!WriteFileBytes((dir / "DATA" / "KAODATA.QVU").string(), facePresence, error)) {
        return false;
    }
    // Each set goes to the spill as it is made.
    const auto spillSet = [&](int resourceId, std::vector<uint8_t> archive) {
        // Takes the archive by value and moves it into the map, so that the spill right after it
        // is the only holder of the bytes.
        compressed[resourceId] = std::move(archive);
        return spillMade();
    };
    if (!MakeImageSets(world, spillSet, error, options.fontPath)) {
        return false;
    }
    MakeEffectResources(stored, compressed);
    MakeBannerResources(stored);
    if (!MakeTownspeopleResources(stored, compressed, error)) {
        return false;
    }
    MakeRawPictureResources(stored);
    // These makers are joined by short-circuit, so the spill at the end runs only when all of them
    // have succeeded.
    if (!MakeStillPictureResources(compressed, stored, error) ||
        !MakeDirectionBandResources(compressed, stored, error) ||
        !MakeDuelBannerResources(compressed, stored, options.fontPath, error) ||
        !MakeDuelPlateResources(compressed, stored, options.fontPath, error) ||
        !MakeEventPictureResources(compressed, stored, error) ||
        !MakeAnnouncementPictureResources(compressed, stored, options.fontPath, error) ||
        !MakeCaptureTitleResource(compressed, stored, options.fontPath, error) ||
        !MakeLogoPictureResources(compressed, stored, options.fontPath, error) || !spillMade()) {
        return false;
    }
    stored[kForceMapBackgroundResource] = MakeForceMapBackground(world);
    if (stored.count(kStartupMapPictureResource) != 0) {
        error = "the start-up map's picture: resource " + std::to_string(kStartupMapPictureResource) + " is taken";
        return false;
    }
    stored[kStartupMapPictureResource] = MakeStartupMapPicture(world);
    // The maker receives spillMade to call while it works. The call after it picks up what was
    // added since its last spill.
    if (!MakeBattleMapResources(sourceDir, stored, compressed, error, true, spillMade) || !spillMade()) {
        return false;
    }
    // Last, so that a clash with any resource above is refused.
    if (!MakeGuidePictureResources(compressed, stored, options.fontPath, error) || !spillMade()) {
        return false;
    }
    if (!CheckMadeResources(spill.EmptyStored(), spill.EmptyCompressed(), error) ||
        !spill.WritePacks(dir.string(), error)) {
        return false;
    }
    spill.Close();
    // Uses each scenario's own world as loaded at the start, not the shared base world, and names
    // the file by the scenario's id: id 3 becomes Scenario3.dat.
    for (const auto& [number, scenarioWorld] : scenarioWorlds) {
        std::map<uint32_t, std::vector<uint8_t>> chunks;
        if (!MakeScenarioChunks(scenarioWorld, number, chunks, sourceError)) {
            error = sourceError.Text();
            return false;
        }
        const std::vector<uint8_t> file = BuildScenarioContainer(OrderScenarioChunks(chunks));
        if (!WriteFileBytes((dir / "Scenario" / ("Scenario" + std::to_string(number) + ".dat")).string(), file,
                            error)) {
            return false;
        }
    }
    std::map<std::string, std::vector<uint8_t>> messages;
    if (!MakeMessageFiles(sourceDir, world, messages, sourceError)) {
        error = sourceError.Text();
        return false;
    }
    for (const auto& [name, bytes] : messages) {
        if (!WriteFileBytes((dir / "Msg" / name).string(), bytes, error)) {
            return false;
        }
    }
    std::map<std::string, std::vector<uint8_t>> events;
    if (!MakeEventFiles(sourceDir, events, error)) {
        return false;
    }
    // Unlike the messages, which go into Msg, event files are placed relative to the root of the
    // set, so any subfolder has to be part of the name.
    for (const auto& [name, bytes] : events) {
        if (!WriteFileBytes((dir / name).string(), bytes, error)) {
            return false;
        }
    }
    // The troubleshooting document the function menu's help opens from the program folder.
    std::vector<uint8_t> troubleshooting;
    if (!MakeTroubleshootingDocument(sourceDir, troubleshooting, error) ||
        !WriteFileBytes((dir / "qorvutrb.chm").string(), troubleshooting, error)) {
        return false;
    }
    std::vector<uint8_t> newOfficers;
    if (!MakeNewOfficerFileBytes(world, newOfficers, sourceError)) {
        error = sourceError.Text();
        return false;
    }
    if (!WriteFileBytes((dir / "DATA" / "MakeData.qvu").string(), newOfficers, error)) {
        return false;
    }
    if (!WriteFileBytes((dir / "AdjustParam" / "AdjustParam.dat").string(),
                        BuildAdjustParamContainer(MakeAdjustParamBlock(world)), error)) {
        return false;
    }
    // The sound set: banks, music and voices, synthesized by our own writers; the movies letter
    // the world's own names.
    return qvsound::BuildDefaultSound(dir.string(), MakeMovieWorld(world, options.fontPath), error);
}

} // namespace

// Kingdom names are kept in row order, while stratagem names and lines are placed at the index
// equal to their id. Code that reads the two lists must therefore index them differently.
qvsound::MovieWorld MakeMovieWorld(const WorldSources& world, const std::string& fontPath)
{
    qvsound::MovieWorld movies;
    movies.fontPath = fontPath;
    auto text = [](const std::string& sjis) { // the tables hold their texts in Shift-JIS
        std::u32string out;
        // A text that does not convert becomes an empty string, so the entry keeps its place in
        // the list and later indices do not shift.
        return SjisToUtf32(sjis, out) ? out : std::u32string();
    };
    for (const SourceRow& row : world.kingdoms.rows) {
        movies.kingdoms.push_back(text(world.kingdoms.Text(row, "name")));
    }
    for (const SourceRow& row : world.secretStrategies.rows) { // by id
        const size_t id = size_t(world.secretStrategies.Int(row, "id"));
        // Grows the list to reach this id and never shrinks it, so rows may come in any order: id
        // 5 gives a size of 6, and a later id 2 leaves it at 6. Ids without a row stay as empty
        // strings.
        movies.stratagemNames.resize(std::max(movies.stratagemNames.size(), id + 1));
        movies.stratagemLines.resize(movies.stratagemNames.size());
        movies.stratagemNames[id] = text(world.secretStrategies.Text(row, "name"));
        movies.stratagemLines[id] = text(world.secretStrategies.Text(row, "description"));
    }
    return movies;
}

// Gathers all faults before failing, so one run names each empty resource with its pack and each
// refused picture. It also empties the list of refusals, so a second call would not see them
// again.
bool CheckMadeResources(const std::map<int, std::vector<uint8_t>>& stored,
                        const std::map<int, std::vector<uint8_t>>& compressed, std::string& error)
{
    // A picture the container format cannot hold leaves its resource empty (or an empty picture
    // inside a bank); the game would find nothing there, so the build stops and names both.
    std::string empty;
    for (const auto* resources : {&stored, &compressed}) {
        for (const auto& [id, bytes] : *resources) {
            if (bytes.empty()) {
                int pack = 0;
                // Finds the last pack whose lower bound does not exceed the id. If the bounds were
                // 0, 1000 and 2000, id 1500 would pass 1000, stop before 2000 and belong to pack
                // 1. The first test keeps the index within the table for ids beyond the last
                // bound.
                while (pack + 1 < kResourcePackCount && id >= kResourcePackBounds[pack + 1]) {
                    ++pack;
                }
                empty += (empty.empty() ? "" : ", ") + std::to_string(id) + " (" + kResourcePackNames[pack] + ")";
            }
        }
    }
    const std::vector<std::string> refusals = TakeGt4vRefusals();
    if (empty.empty() && refusals.empty()) {
        return true;
    }
    error = "pictures that cannot be written (a GT4V picture's sides are powers of two up to 32768; "
            "PaddedToPowersOfTwo puts a picture on such a sheet):";
    for (const std::string& refusal : refusals) {
        error += "\n  " + refusal;
    }
    if (!empty.empty()) {
        error += "\n  resources left empty: " + empty;
    }
    return false;
}

// Creates missing parent folders, so callers can name a file in a subfolder that does not exist
// yet. An existing file is replaced.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    std::error_code ec;
    // The error code is not read here: if the folder is missing, opening the file fails and the
    // message below names the path.
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

BuildResult BuildDataSet(const std::string& sourceDir, const std::string& outDir, const BuildOptions& options,
                         std::string& error)
{
    if (!fs::is_directory(sourceDir)) {
        error = sourceDir + ": no such source folder";
        return BuildResult::Failed;
    }
    // Taken before the build starts. If a source is edited while the build runs, the stamp still
    // describes the earlier contents, so the next run sees a difference and builds again.
    const std::string stamp = InputStamp(sourceDir, options);
    // The force option skips the comparison and rebuilds even when the stamps agree.
    if (!options.force && fs::is_directory(outDir) && ReadStamp(outDir) == stamp) {
        return BuildResult::UpToDate;
    }
    const fs::path out = fs::absolute(fs::path(outDir)).lexically_normal();
    // A name of its own, so that two builds of the same output never share a folder.
    const fs::path building = out.string() + ".building-" + UniqueSuffix();
    std::error_code ec;
    fs::remove_all(building, ec);
    fs::create_directories(building, ec);
    // Reports the result of create_directories, which has overwritten the code left by remove_all.
    if (ec) {
        error = "cannot create " + building.string() + ": " + ec.message();
        return BuildResult::Failed;
    }
    // The order is the guarantee: the stamp is written only after all the contents, and the swap
    // comes only after the stamp. A build that breaks off earlier leaves the old set untouched and
    // has no stamped folder to offer in its place.
    if (!WriteAll(sourceDir, building, options, error) ||
        !WriteFileBytes((building / kStampName).string(), std::vector<uint8_t>(stamp.begin(), stamp.end()), error) ||
        !ReplaceFolder(building, out, error)) {
        // The message is already in error, so the outcome of this cleanup is not reported.
        fs::remove_all(building, ec);
        return BuildResult::Failed;
    }
    return BuildResult::Built;
}

} // namespace qvtool
