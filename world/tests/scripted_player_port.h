#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "world/chunk_source.h"
#include "world/game_files_port.h"
#include "world/player_port.h"
#include "world/progress_port.h"

// The tests' player: records what the rules showed and asked, answers picks from queues. It sets
// itself as the port while it lives; a test overrides an operation only where it needs the real
// screen behind it.
class CScriptedPlayerPort : public IPlayerPort {
public:
    CScriptedPlayerPort() { SetPlayerPort(this); }
    ~CScriptedPlayerPort() override
    {
        // Clears the port only if it is still this one. If a second port was installed meanwhile,
        // destroying the first must not remove it.
        if (&GetPlayerPort() == this) {
            SetPlayerPort(nullptr);
        }
    }
    // The installed port is known by its address, so a copy would be an object that nobody calls.
    CScriptedPlayerPort(const CScriptedPlayerPort&) = delete;
    CScriptedPlayerPort& operator=(const CScriptedPlayerPort&) = delete;

    // ---- What was shown.
    std::vector<int> notices; // message ids, in order
    // Runs parallel to the ids: entry i here is the full notice behind notices[i]. The question
    // lists pair up the same way.
    std::vector<WorldNotice> noticeDetails;
    std::vector<int> questions; // message ids asked yes or no
    std::vector<WorldNotice> questionDetails;
    std::vector<int> sounds;
    std::vector<std::string> worldMessages;
    std::vector<std::string> guideSteps; // "begin", "end", "picture N", "fade", "text ...", "effect"
    // One entry per question, holding a copy of the candidates, since the span passed in needn't
    // outlive the call.
    std::vector<std::vector<int>> successorOffers;
    std::vector<std::vector<int>> captiveOffers;
    std::vector<int> forceFalls;
    std::vector<int> unifications;
    std::vector<std::pair<int, int>> gameEnds; // end code, person
    int returnsToTitle = 0;
    int eventRestarts = 0;
    std::vector<std::string> openedAddresses;

    // ---- The answers.
    std::deque<bool> answers;                  // empty: yes
    // Returned as they are, without a check that the pick is among the candidates offered.
    std::deque<int> successorPicks;            // empty: he declines (-1)
    // One list is used up per offer. An empty list also means nobody, but unlike an empty queue it
    // can stand before later picks.
    std::deque<std::vector<int>> captivePicks; // the ids he takes on; empty: nobody
    bool spectating = false;
    bool leaving = false; // set by a return to the title or a game end as well
    int openResult = 33;  // above 32: handed to the desktop
    int listCityTurns = -1;
    std::map<int, std::string> messageTexts;
    std::set<int> facesPresent;
    bool topScreen = false;

    void ShowNotice(const WorldNotice& notice) override
    {
        notices.push_back(notice.messageId);
        noticeDetails.push_back(notice);
    }
    const char* GetMessageText(int messageId) override
    {
        // An unknown id gives an empty text, not null. The pointer leads into the map's own string
        // and holds until that entry is changed or erased; adding other ids doesn't disturb it.
        const auto it = messageTexts.find(messageId);
        return it == messageTexts.end() ? "" : it->second.c_str();
    }
    bool AskYesNo(const WorldNotice& notice) override
    {
        // Recorded before the answer is chosen, so questions answered by the default are listed
        // too.
        questions.push_back(notice.messageId);
        questionDetails.push_back(notice);
        if (answers.empty()) {
            return true;
        }
        // Copied out first, because pop_front destroys the element.
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // A null text is recorded as an empty string, since building a std::string from null is
    // undefined.
    void ShowWorldMessage(const char* text) override { worldMessages.emplace_back(text != nullptr ? text : ""); }
    void PlaySe(int se) override { sounds.push_back(se); }
    bool IsSpriteLinked(const CQorvuSprite*) override { return false; }
    bool IsFacePresent(int faceId) override { return facesPresent.count(faceId) != 0; }
    bool GetFace(int, int, void*, QvRect*) override { return false; }
    void BeginGuideMessage(uint32_t) override { guideSteps.push_back("begin"); }
    void EndGuideMessage() override { guideSteps.push_back("end"); }
    void ShowGuidePicture(CQorvuSprite*, int index) override
    {
        guideSteps.push_back("picture " + std::to_string(index));
    }
    void FadeOutOverlaySprite(CQorvuSprite*) override { guideSteps.push_back("fade"); }
    void ShowGuidePersonText(int, int, const char* text, const CPerson*, int, int) override
    {
        guideSteps.push_back("text " + std::string(text != nullptr ? text : ""));
    }
    bool HasTopScreen() override { return topScreen; }
    void BeginScreenEffect(int, int, uint32_t, uint32_t) override { guideSteps.push_back("effect"); }
    int PickSuccessor(int, std::span<const int> candidates, int) override
    {
        successorOffers.emplace_back(candidates.begin(), candidates.end());
        if (successorPicks.empty()) {
            return -1;
        }
        const int pick = successorPicks.front();
        successorPicks.pop_front();
        return pick;
    }
    // Reorders the caller's span in place and returns how many at its front were taken. With {4,
    // 7, 9} offered and {9, 4} wanted, the span becomes {4, 9, 7} and the result is 2. Wanted ids
    // that weren't offered have no effect.
    int PickCaptives(int, std::span<int> candidates) override
    {
        // Copied before the reordering below, so the record keeps the order in which they were
        // offered.
        captiveOffers.emplace_back(candidates.begin(), candidates.end());
        if (captivePicks.empty()) {
            return 0;
        }
        const std::vector<int> wanted = captivePicks.front();
        captivePicks.pop_front();
        // The chosen ones first, in the order offered.
        const auto end = std::stable_partition(candidates.begin(), candidates.end(), [&](int id) {
            return std::find(wanted.begin(), wanted.end(), id) != wanted.end();
        });
        return int(end - candidates.begin());
    }
    // The announcement counts among the notices shown.
    void PresentForceFall(int force, const WorldNotice& announcement) override
    {
        forceFalls.push_back(force);
        // Goes through the virtual call, so a derived port that overrides ShowNotice gets this
        // announcement as well.
        ShowNotice(announcement);
    }
    void PresentUnification(int force) override { unifications.push_back(force); }
    bool IsLeavingGame() override { return leaving; }
    void RequestReturnToTitle() override
    {
        ++returnsToTitle;
        // From here on IsLeavingGame answers true, as after a real return to the title. A test
        // that carries on with the same port has to reset the flag itself.
        leaving = true;
    }
    void RequestGameEnd(int endCode, int personId) override
    {
        gameEnds.emplace_back(endCode, personId);
        leaving = true;
    }
    bool IsSpectating() override { return spectating; }
    int GetListCityTurns(int) override { return listCityTurns; }
    void RestartEvents() override { ++eventRestarts; }
    int OpenWebAddress(const char* address) override
    {
        // Kept even when openResult is set to a failure, so a test can check the address in both
        // cases.
        openedAddresses.emplace_back(address != nullptr ? address : "");
        return openResult;
    }
};

// The tests' progress data: what a test puts in is what the rules read.
class CScriptedProgressPort : public IProgressPort {
public:
    CScriptedProgressPort() { SetProgressPort(this); }
    ~CScriptedProgressPort() override
    {
        // The same guard as in the player port: a port installed later stays in place.
        if (&GetProgressPort() == this) {
            SetProgressPort(nullptr);
        }
    }
    CScriptedProgressPort(const CScriptedProgressPort&) = delete;
    CScriptedProgressPort& operator=(const CScriptedProgressPort&) = delete;

    std::map<int, int> best; // counter -> best value; missing: 0
    int bestTotal = 0;
    std::set<int> unlocked;
    bool everyoneKnown = false;
    std::set<int> known;
    int clearedMarks = 0;
    int saves = 0;

    int GetBestAchievement(int counter) override
    {
        // Looked up with find because operator[] would insert a zero, and the map would then show
        // counters that were only read.
        const auto it = best.find(counter);
        return it == best.end() ? 0 : it->second;
    }
    // Stores the value as given, even one below the current best. Keeping the maximum is up to the
    // caller.
    void SetBestAchievement(int counter, int value) override { best[counter] = value; }
    int GetBestAchievementTotal() override { return bestTotal; }
    void SetBestAchievementTotal(int total) override { bestTotal = total; }
    bool IsSpecialOfficerUnlocked(int personId) override { return unlocked.count(personId) != 0; }
    // A set, so unlocking the same officer twice leaves one entry.
    void UnlockSpecialOfficer(int personId) override { unlocked.insert(personId); }
    // everyoneKnown overrides the set without filling it, so known still shows just the persons
    // that were marked.
    bool IsPersonKnown(int personId) override { return everyoneKnown || known.count(personId) != 0; }
    void MarkPersonKnown(int personId) override { known.insert(personId); }
    void MarkScenarioCleared() override { ++clearedMarks; }
    // Only counted; the number tells a test whether and how often a rule saved.
    void SaveSystemData() override { ++saves; }
};

// The tests' game files: the scenarios a test makes available and the balance pass it scripts; no
// scenario file opens.
class CScriptedGameFilesPort : public IGameFilesPort {
public:
    CScriptedGameFilesPort() { SetGameFilesPort(this); }
    ~CScriptedGameFilesPort() override
    {
        if (&GetGameFilesPort() == this) {
            SetGameFilesPort(nullptr);
        }
    }
    CScriptedGameFilesPort(const CScriptedGameFilesPort&) = delete;
    CScriptedGameFilesPort& operator=(const CScriptedGameFilesPort&) = delete;

    std::set<int> available;
    // A plain function pointer, so a lambda works here only if it captures nothing.
    void (*decode)(std::span<uint8_t> block) = nullptr;
    std::vector<int> opened;

    std::unique_ptr<IScenarioChunkSource> OpenScenario(int number) override
    {
        // The attempt is recorded, but the result is null even for a number listed as available,
        // so callers must cope with a scenario that is available and still doesn't open.
        opened.push_back(number);
        return nullptr;
    }
    bool IsScenarioAvailable(int number) override { return available.count(number) != 0; }
    void DecodeAdjustParams(std::span<uint8_t> block) override
    {
        // Without a scripted function the block stays exactly as it was passed in.
        if (decode != nullptr) {
            decode(block);
        }
    }
};
