// Marks the classes and records that the control module exports for other programs of the
// installation; everything else in the module stays hidden.
#pragma once

#define KOV_EXPORT __attribute__((visibility("default")))
