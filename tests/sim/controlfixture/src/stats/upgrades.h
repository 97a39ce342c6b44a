// A stats header with a game control include in angle brackets, a room deeper, and the seam's own include.
#pragma once
#include <script/api/scriptcheck.h>
#include "objects/controlhooks.h"
