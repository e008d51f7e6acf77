#pragma once
// Joining a multiplayer server from the command line.

// Opens the instant-match window that joins the server of that listing id (0 or more),
// returning to the main menu when it closes. False for a negative id.
bool ConnectToServer(int listingId);


// Opens the multiplayer menu "multiplayer_menu" over the menu backdrop; false (logged) when
// it could not be opened.
bool OpenMultiplayerMenu(int a, int b);
