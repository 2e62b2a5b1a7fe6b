#include "game/track/pfPOINT.h"

#include "engine/core/Scene.h"
#include "engine/core/Schema.h"

// Put away rather than destroyed: the level's label pool shows it again for a later point.
void pfPOINT::removePoint() { gameObject().setActive(false); }

void pfPOINT::describe(qf::SchemaBuilder<pfPOINT>& s) { s.op("removePoint", &pfPOINT::removePoint); }
