// The platform as a whole: start-up of every floor on one device folder.
