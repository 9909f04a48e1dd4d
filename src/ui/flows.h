// The three user actions (capture, audit, export) and the workflow operations they share,
// written once against the Ui seam.
#pragma once

#include "ui/ui.h"
