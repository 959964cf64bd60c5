#include "TreatInfo.h"
