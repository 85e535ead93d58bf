#pragma once

class CStrategyBaseAlgo;

// The posting planner over one city, through the manager's posting decision (algo 17).
void AutoHaizokuForCity(CStrategyBaseAlgo* algo, int city);
// The repeated planning over a list of cities whose officers at hand are already collected.
void PlanPostings(CStrategyBaseAlgo* algo, int* cities, int count);
