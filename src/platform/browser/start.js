crisisStart();
