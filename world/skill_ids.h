#pragma once

// The twenty skills, by the titles the person lists give their columns (a person holds each as a
// flag; the skill table holds their names and descriptions).
enum SkillId : int {
    kSkillCommerce = 0,       // 商才
    kSkillFarming = 1,        // 耕作
    kSkillNotable = 2,        // 名士
    kSkillSoldiersHearts = 3, // 兵心
    kSkillDrill = 4,          // 練兵
    kSkillCollecting = 5,     // 収集
    kSkillConnections = 6,    // 人脈
    kSkillWatch = 7,          // 監視
    kSkillRepair = 8,         // 補修
    kSkillEloquence = 9,      // 弁舌
    kSkillValour = 10,        // 豪傑
    kSkillSingleCombat = 11,  // 一騎
    kSkillSwiftness = 12,     // 神速
    kSkillWatercraft = 13,    // 水練
    kSkillLongShot = 14,      // 遠射
    kSkillSiegecraft = 15,    // 攻城
    kSkillEngines = 16,       // 兵器
    kSkillComposure = 17,     // 冷静
    kSkillStrategist = 18,    // 軍師
    kSkillCunning = 19,       // 鬼謀
};
