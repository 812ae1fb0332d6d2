// The application's top, included from below by the menu file beside it.
#pragma once
