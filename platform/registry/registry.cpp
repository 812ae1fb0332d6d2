// Registry.
