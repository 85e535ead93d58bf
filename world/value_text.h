#pragma once

// Fixed word tables for game values; an index outside a table gives its fallback text.
const char* GetYesNoMarkText(int flag);
const char* GetYesBlankMarkText(int flag);
const char* GetSexText(int sex);
const char* GetRankLetterText(int grade);
const char* GetDeathKindText(int kind);
const char* GetSkillNameText(int skill);
const char* GetCompatibilityText(int compatibilityClass);
const char* GetAttackPolicyText(int policy);
const char* GetHealthText(int health);
const char* GetCityTypeText(int type);
const char* GetVictoryConditionText(int condition);
const char* GetTransportPolicyText(int policy);
const char* GetHisakuCategoryText(int category);
const char* GetParamNameText(int param);
const char* GetEffectTargetText(int target);
const char* GetEffectRangeText(int range);
const char* GetContestAbilityText(int kind);
const char* GetTreatmentText(int level);
const char* GetCommandTypeText(int kind);
const char* GetRegionText(int region);
const char* GetItemKindName(int kind); // "－" outside 0-22
const char* GetItemEffectName(int kind);
const char* GetBaseYieldName(int kind);
const char* GetLevelText(int level);

// Formatters: each result is the next scratch string.
const char* FormatItemEffectText(int kind, int value);
const char* FormatMonthsText(int n);
const char* FormatPersonCountText(int n);
const char* FormatPlusText(int n);
const char* FormatShortageText(int n);
const char* FormatNameAndOthersWide(int n, const char* text);
const char* FormatNameAndOthers(int n, const char* text);
const char* FormatAttackTargetText(int city);
const char* FormatTransportTargetText(int city);
const char* GetPersonNameWithCourtesy(int personId);
const char* GetPersonReadingWithCourtesy(int personId);
const char* GetProvinceText(int province);
const char* GetAddedPersonGroupText(int group);
const char* GetScenarioTitleText(int scenario);
// Period 0-5 as the officer editor names it; "－" otherwise.
const char* GetScenarioPeriodName(int period);
// Voice type 0-44 (no range check: callers pass valid voice types) and the editor's 0-16.
const char* GetVoiceText(int voiceType);
const char* GetEditorVoiceText(int choice);
// "%sLv%d" with the technology's name and the force's level + 1, or the name alone.
const char* GetTechnologyLevelName(int force, int technology);
