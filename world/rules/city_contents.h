#pragma once

// A city stripped by an event: its items are lost, its officers (not a ruler) go free, its troops
// and siege weapons are gone and it leaves its corps.
void EmptyCity(int cityIndex);
// Everything of city a moves to city b: commands based in a are cancelled, its officers move to b
// and its troops and siege weapons are added to b's within their limits.
void MoveCityContents(int fromCity, int toCity);
