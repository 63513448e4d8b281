// Placement records: the first '$' record of each event's block decides what
// stands on the event's cells after a map load.
#pragma once

void placeEventObjects();
