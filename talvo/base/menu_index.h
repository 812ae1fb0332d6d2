// MenuIndex: which of the two soft-key menus a setting, a file or a pop-up menu belongs to.
#pragma once

enum class MenuIndex : int { Right = 0, Left = 1 };
