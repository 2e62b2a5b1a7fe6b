#include "game/track/pfPOINT.h"

#include "engine/core/Scene.h"
#include "engine/core/Schema.h"

void pfPOINT::removePoint() { scene().destroy(gameObject()); }

void pfPOINT::describe(qf::SchemaBuilder<pfPOINT>& s) { s.op("removePoint", &pfPOINT::removePoint); }
