#pragma once

class CPerson;

// The rules that keep a new officer's family plausible among the scenario's officers, and the
// repairs when a change breaks links. X is the officer edited, C a candidate.

// The blood-kin id, a person's own id when his field names no group.
int BloodKinOf(const CPerson* p);

bool IsSwornBrother(const CPerson* a, const CPerson* b);

bool CanBeFather(const CPerson* c, const CPerson* x);
bool CanBeMother(const CPerson* c, const CPerson* x);
bool CanBeSpouse(const CPerson* x, const CPerson* c);
bool CanBeSwornBrother(const CPerson* x, const CPerson* c);
bool CanBeCompatibilityReference(const CPerson* c, const CPerson* x);
bool CanBeLiked(const CPerson* c, const CPerson* x);
bool CanBeDisliked(const CPerson* c, const CPerson* x);

bool FatherFits(const CPerson* x, const CPerson* c);
bool MotherFits(const CPerson* x, const CPerson* c);
bool SpouseFits(const CPerson* x, const CPerson* c);
bool SwornFits(const CPerson* x, const CPerson* c);

void ClearFather(CPerson* p);
void UpdateBloodKin(CPerson* p);
void PropagateBloodKin(CPerson* p, int kin);
void ClearParentLinks(CPerson* p);
// c null: no spouse.
void SetSpouse(CPerson* c, CPerson* x);
// c null: leaves his group.
void SetSwornBrother(CPerson* x, CPerson* c);
void SetCompatibilityReference(CPerson* c, CPerson* x);
int GetShownSwornBrother(const CPerson* p);

// Yes/no questions of these two come from the editor's hooks (message 5217, 5218).
int ConfirmSexChange(CPerson* x);
int ConfirmLifeYears(CPerson* x, int birth, int death, int silent);

bool CanUseFace(int face, const CPerson* person);

// The question the confirmations ask (message id); null: yes.
void SetFamilyRulesQuestion(int (*ask)(int messageId));
