// Anchor for the game library while some subsystem folders are empty.
