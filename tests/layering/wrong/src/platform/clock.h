#pragma once
// A runtime header that reaches up into the shell: the layering check must refuse it.
#include "shell/settings.h"
