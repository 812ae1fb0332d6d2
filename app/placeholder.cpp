// Application core.
