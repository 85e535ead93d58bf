#pragma once

class CActionUnit;
class CHouse;

// Small tests over the game's data that the world's action-unit release and the commands that list or
// cancel action units are handed. A null unit answers 0 to all; a free record's kind reads -1.
int IsActionUnitKind10To13(const CActionUnit* unit);
int IsActionUnitKind2To9(const CActionUnit* unit);
int IsActionUnitKind3Or5Or6(const CActionUnit* unit);
// A plain kind value: 0 to 4 or 6 to 9.
int IsPostingActionUnitKind(int kind);
// The first member's district is none or one of the force's.
int IsFirstMemberFreeOrOfForce(const CActionUnit* unit, int force);
int IsFirstMemberInDistrict(const CActionUnit* unit, int district);
// The slot's posted person becomes none; the slot, or null for an index without one.
CHouse* ClearHousePostedPerson(int slotIndex);
